// Toolbar1.
#include "filelist/toolbar1.h"

#include <memory>

#include <QFontInfo>
#include <QLayout>

#include "framework/picture.h"
#include "shell/bundle_pictures.h"

namespace {

// Sets every property of one item. Only a push button takes an icon, produced by calling the given
// function, so separators pass nullptr.
ToolItem* NewItem(const QString& name, ToolItem::Style style, bool enabled, const QString& caption,
                  const QString& helpTag, std::shared_ptr<Picture> (*icon)()) {
    auto* item = new ToolItem(style);
    item->SetName(name);
    item->SetStyle(style);
    item->SetEnabled(enabled);
    item->SetCaption(caption);
    item->SetHelpTag(helpTag);
    if (style == ToolItem::Style::PushButton && icon != nullptr) item->SetIcon(icon());
    return item;
}

}  // namespace

Toolbar1::Toolbar1(QWidget* parent) : Toolbar(parent) {
    using S = ToolItem::Style;
    // Items are appended in display order, and each member keeps its pointer. Only Add starts
    // enabled; the list's handlers enable the rest once there are rows or a selection.
    Append(tbAdd = NewItem("tbAdd", S::PushButton, true, "Add MP3", "Add an MP3 file to the list", &Pictures::Open));
    Append(tbStitch = NewItem("tbStitch", S::PushButton, false, "Stitch Files", "Stitch the files together", &Pictures::Save));
    // Separators are named items with a caption like the buttons, so a lookup by name treats them
    // the same way.
    Append(ToolItem3 = NewItem("ToolItem3", S::Separator, true, "Untitled", "", nullptr));
    Append(tbRemove = NewItem("tbRemove", S::PushButton, false, "Remove", "Remove selected files from the list.",
                              &Pictures::Delete));
    Append(ToolItem5 = NewItem("ToolItem5", S::Separator, true, "Untitled", "", nullptr));
    Append(tbSort = NewItem("tbSort", S::PushButton, false, "Sort", "Sort column alphabetically", &Pictures::Down));
    Append(tbReverseSort = NewItem("tbReverseSort", S::PushButton, false, "Reverse Sort",
                                   "Sort column reverse alphabetically", &Pictures::Up));
    Append(ToolItem1 = NewItem("ToolItem1", S::Separator, true, "Untitled", "", nullptr));
    Append(tbInspect = NewItem("tbInspect", S::PushButton, false, "Inspect",
                               "Look for any problems before stitching the files", &Pictures::Inspect));
}

// Steps the pixel size down by one and lays out again each time, stopping at the first size whose
// width fits. For example, a default of 13 tries 13, then 12, then 11. If nothing down to 8 fits,
// the font stays at 8. A default below 8 leaves the font as it was.
void Toolbar1::FitCaptions(int width) {
    QFont caption = QWidget::font();
    for (int pixels = QFontInfo(caption).pixelSize(); pixels >= 8; --pixels) {
        caption.setPixelSize(pixels);
        setFont(caption);
        // Without the invalidation, sizeHint could still report the width measured with the
        // previous font.
        layout()->invalidate();
        if (sizeHint().width() <= width) return;
    }
}
