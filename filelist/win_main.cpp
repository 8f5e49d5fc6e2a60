// The main window: its controls, bounds file, Open/CancelClose/Close events, the list refill and
// the stitch thread's seam.
#include "filelist/win_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>

#include "filelist/audio_file_reader.h"
#include "filelist/library_list_box.h"
#include "filelist/prefs_file.h"
#include "filelist/toolbar1.h"
#include "framework/anchored_layout.h"
#include "framework/application.h"
#include "framework/graphics.h"
#include "framework/picture.h"
#include "framework/plugin_functions.h"
#include "framework/thread.h"
#include "runtime/text_functions.h"
#include "runtime/yield_hook.h"
#include "shell/bundle_pictures.h"
#include "shell/debug_globals.h"
#include "shell/globals.h"
#include "shell/menu_bar1.h"
#include "shell/win_about.h"
#include "shell/win_debug.h"

namespace {

// A function-local static, created on first use. As a QPointer it turns null by itself when the
// window is deleted.
QPointer<winMain>& TheInstance() {
    static QPointer<winMain> instance;
    return instance;
}

// One stitch body for the program, stored statically so it can be installed before any window
// exists.
std::function<void(winMain&)>& StitchCommand() {
    static std::function<void(winMain&)> body;
    return body;
}

// The designed size of the content area; the window adds the menu bar and toolbar height to it.
constexpr int kDesignedWidth = 400;
constexpr int kDesignedHeight = 328;

}  // namespace

// Unlike Instance, this never creates the window.
winMain* winMain::Existing() { return TheInstance(); }

winMain* winMain::Instance() {
    if (TheInstance() == nullptr) {
        // Known before the Open event runs, so code reached from it finds this window.
        TheInstance() = new winMain;
        // The pointer is kept so that Show is skipped if code reached from Open released or
        // replaced the window.
        winMain* window = TheInstance();
        window->Event_Open();
        // Visible when created.
        if (TheInstance() == window) window->Show();
    }
    return TheInstance();
}

// Waits up to five seconds, in 10 ms steps, for both threads to end.
void winMain::Release() {
    winMain* window = TheInstance();
    if (window == nullptr) return;
    // A thread destroyed while it runs would lose its stack; the stop flag ends them soon.
    QElapsedTimer waited;
    waited.start();
    while ((window->threadRefillListbox_->IsRunning() || window->threadStitchTheFiles_->IsRunning()) &&
           waited.elapsed() < 5000)
        Thread::SleepCurrent(10);
    // The instance is cleared before deletion, so Existing returns nullptr while the window is
    // being destroyed.
    TheInstance() = nullptr;
    delete window;
}

// show alone does not bring an existing window to the front; raise and activateWindow do.
void winMain::Show() {
    show();
    raise();
    activateWindow();
    // An About box or message log opened before this window stays above it until closed.
    if (winAbout* about = winAbout::Existing()) about->StayAboveMainWindow();
    if (winDebug* log = winDebug::Existing()) log->StayAboveMainWindow();
}

winMain::winMain() : Window(nullptr) {
    SetMainWindow(this);
    SetMenuBar(MenuBar1::Instance());
    setWindowTitle("Korvane");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinMaxButtonsHint);
    // The controls, toolbar included, must exist before ChromeHeight can measure them. For
    // example, a 22 pixel menu bar and a 38 pixel toolbar make the window 400 x 388, so the
    // content area gets its designed 400 x 328.
    CreateControls();
    centralWidget()->setMinimumSize(300, kDesignedHeight);
    setMaximumSize(32000, 32000);
    resize(kDesignedWidth, kDesignedHeight + ChromeHeight());
    // Registers the accepted drop types, which needs the list to exist.
    lstMP3_Open();
    AddMenuHandlers();
}

void winMain::CreateControls() {
    auto* content = new QWidget(this);
    setCentralWidget(content);
    // Controls are placed at their designed rectangles; the anchors decide which edges follow the
    // content area when it is resized.
    auto* layout = new AnchoredLayout(content, QSize(kDesignedWidth, kDesignedHeight));
    using A = AnchoredLayout;

    lbl_ = new QLabel(
        "Drag files to redefine the order for them to be stitched.  You may also <del> files or drag new files "
        "into the list.");
    lbl_->setTextFormat(Qt::PlainText);
    lbl_->setWordWrap(true);
    lbl_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Anchored left, top and right: the label widens with the window but keeps its height.
    layout->AddControl(lbl_, QRect(20, 9, 360, 52), A::Left | A::Top | A::Right);

    pBar_ = new QProgressBar;
    pBar_->setMaximum(100);
    pBar_->setValue(0);
    pBar_->setTextVisible(false);
    // The bar stays hidden until a refill shows it.
    pBar_->hide();
    layout->AddControl(pBar_, QRect(20, 296, 360, 12), A::Left | A::Right | A::Bottom);

    // The thread is parented to the window and runs ThreadRefillListbox_Run.
    threadRefillListbox_ = new Thread(this);
    threadRefillListbox_->Priority = 5;
    threadRefillListbox_->RunHandler = [this](Thread& thread) { ThreadRefillListbox_Run(thread); };

    lstMP3_ = new LibraryListBox;
    lstMP3_->SetColumnCount(3);
    // Half the width for the name, a quarter each for length and bit rate.
    lstMP3_->SetColumnWidths("50%,25%,25%");
    lstMP3_->setHeaderHidden(false);
    lstMP3_->setSelectionMode(QAbstractItemView::SingleSelection);
    lstMP3_->header()->setSectionsMovable(false);
    lstMP3_->header()->setSectionResizeMode(QHeaderView::Fixed);
    lstMP3_->header()->setSortIndicatorShown(false);
    lstMP3_->setFrameShape(QFrame::StyledPanel);
    lstMP3_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lstMP3_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstMP3_->setRootIsDecorated(false);
    lstMP3_->setDragEnabled(false);
    lstMP3_->setDragDropMode(QAbstractItemView::NoDragDrop);
    layout->AddControl(lstMP3_, QRect(20, 73, 363, 203), A::Left | A::Top | A::Right | A::Bottom);
    // Each list event is forwarded to its handler in win_main_handlers.cpp. A true result marks
    // the event handled.
    lstMP3_->CellClick = [this](int row, int column, int x, int y) { return lstMP3_CellClick(row, column, x, y); };
    lstMP3_->DropObject = [this](DragItem& obj, int action) { lstMP3_DropObject(obj, action); };
    lstMP3_->KeyDown = [this](const QString& key) { return lstMP3_KeyDown(key); };
    lstMP3_->DragRow = [this](int row) { return lstMP3_DragRow(row); };
    lstMP3_->DragReorderRows = [this](int position, int parent) { return lstMP3_DragReorderRows(position, parent); };
    lstMP3_->CellBackgroundPaint = [this](Graphics& g, int row, int column) { lstMP3_CellBackgroundPaint(g, row, column); };
    lstMP3_->Change = [this] { lstMP3_Change(); };
    lstMP3_->HeaderPressed = [this](int column) { return lstMP3_HeaderPressed(column); };
    lstMP3_->CellTextPaint = [this](Graphics& g, int row, int column, int x, int y) {
        lstMP3_CellTextPaint(g, row, column, x, y);
    };

    toolbar11_ = new Toolbar1(this);
    addToolBar(Qt::TopToolBarArea, toolbar11_);
    // Fitting to the designed width keeps all nine items visible at the designed size.
    toolbar11_->FitCaptions(kDesignedWidth);
    toolbar11_->Action = [this](ToolItem& item) { Toolbar11_Action(item); };

    threadStitchTheFiles_ = new Thread(this);
    threadStitchTheFiles_->Priority = 5;
    threadStitchTheFiles_->RunHandler = [this](Thread& thread) { ThreadStitchTheFiles_Run(thread); };

    lblStatus_ = new QLabel("0 items to be stitched.");
    lblStatus_->setTextFormat(Qt::PlainText);
    lblStatus_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    layout->AddControl(lblStatus_, QRect(20, 308, 360, 20), A::Left | A::Right | A::Bottom);

    // Tab order as designed: the label, the progress bar and the list, the status, the toolbar.
    setTabOrder(lstMP3_, toolbar11_);
}

MenuItem* winMain::FileMenu() const {
    // Yields nullptr when the window has no menu bar, otherwise whatever FindItem returns.
    return WindowMenuBar() != nullptr ? WindowMenuBar()->FindItem("FileMenu") : nullptr;
}

// Hidden bars count as zero; a hidden toolbar leaves only the menu bar's height.
int winMain::ChromeHeight() const {
    // The main window's layout puts the menu bar and the toolbar above the content area.
    int height = 0;
    if (QWidget* bar = menuWidget(); bar != nullptr && !bar->isHidden()) height += bar->sizeHint().height();
    if (toolbar11_ != nullptr && !toolbar11_->isHidden()) height += toolbar11_->sizeHint().height();
    return height;
}

int winMain::Left() const { return geometry().x(); }
int winMain::Top() const { return geometry().y(); }
int winMain::Width() const { return geometry().width(); }
// Subtracting the chrome gives the content height that the preferences file keeps; SetHeight adds
// it back, so a stored 328 with 60 pixels of chrome gives a 388 pixel window.
int winMain::Height() const { return geometry().height() - ChromeHeight(); }

void winMain::SetLeft(int left) {
    QRect bounds = geometry();
    bounds.moveLeft(left);
    setGeometry(bounds);
}

void winMain::SetTop(int top) {
    QRect bounds = geometry();
    bounds.moveTop(top);
    setGeometry(bounds);
}

// Width needs no correction, since the chrome only adds height.
void winMain::SetWidth(int width) { resize(width, height()); }
void winMain::SetHeight(int height) { resize(width(), height + ChromeHeight()); }

// Globals::aFolderItems is used from index 1 to UBound, and item i becomes list row i - 1. The
// list is emptied first, so rows and array entries stay aligned.
void winMain::ThreadRefillListbox_Run(Thread&) {
    try {
        pBar_->setMaximum(100);
        pBar_->setValue(0);
        pBar_->show();
        lstMP3_->DeleteAllRows();
        auto reader = std::make_unique<AudioFileReader>();
        const int n = Globals::UBound();
        int lastProgress = 0;
        // Progress is the share done: with n = 3 it reads 33, 66, 100. The bar is only touched
        // when the whole percent changes.
        for (int i = 1; i <= n; ++i) {
            // The quitting flag is checked before every file, so closing ends the refill at its
            // next step.
            if (Globals::m_bQuitting) return;
            const int progress = static_cast<int>((100 * i) / static_cast<double>(n));
            if (progress != lastProgress) {
                pBar_->setValue(progress);
                lastProgress = progress;
            }
            // A starter may have shortened the array since the refill began; its own refill follows.
            if (i > Globals::UBound()) return;
            const std::shared_ptr<FolderItem> item = Globals::aFolderItems[static_cast<std::size_t>(i)];
            // A null entry ends the refill at that point.
            if (item == nullptr) return;
            lstMP3_->AddRow(QString::fromStdString(item->Name()));
            const int row = lstMP3_->ListCount() - 1;
            // A missing file, a failed read, a negative length or a blank bit rate all put "xxx"
            // in both columns, which CellTextPaint marks with badImg.
            if (!item->Exists()) {
                lstMP3_->SetCell(row, 1, "xxx");
                lstMP3_->SetCell(row, 2, "xxx");
            } else {
                const std::int32_t result = reader->Read(item.get());
                if (Globals::m_bQuitting) return;
                if (result != 0) {
                    lstMP3_->SetCell(row, 1, "xxx");
                    lstMP3_->SetCell(row, 2, "xxx");
                } else if (CDbl(reader->Length) < 0 || Trim(reader->Bitrate).empty()) {
                    lstMP3_->SetCell(row, 1, "xxx");
                    lstMP3_->SetCell(row, 2, "xxx");
                } else {
                    lstMP3_->SetCell(row, 1, QString::fromStdString(reader->Length));
                    lstMP3_->SetCell(row, 2, QString::fromStdString(reader->Bitrate));
                    // The row tag holds the length in seconds, only for rows that were measured.
                    lstMP3_->SetRowTag(row, QString::fromStdString(reader->LengthSecs));
                }
            }
            // Lets other threads run between files.
            YieldToOthers();
        }
        // oldRow is reset, so a later remove needs a new click or drag per HandleRemove's rule.
        oldRow = -1;
        reader.reset();
        // For example "3 items to be stitched.".
        lblStatus_->setText(QString::number(lstMP3_->ListCount()) + " items to be stitched.");
        pBar_->setValue(0);
        pBar_->hide();
    } catch (...) {
        DebugGlobals::ExceptionReport(std::current_exception(), "winMain.Controls.ThreadRefillListbox.Run");
    }
}

// Polls every 500 ms until any running refill has ended, then starts a new one.
void winMain::StartRefill() {
    while (threadRefillListbox_->IsRunning()) Application::SleepCurrentThread(500);
    threadRefillListbox_->Run();
}

bool winMain::Busy() const { return threadStitchTheFiles_->IsRunning() || threadRefillListbox_->IsRunning(); }

// Replaces any body installed before.
void winMain::SetStitchCommand(std::function<void(winMain&)> body) { StitchCommand() = std::move(body); }

void winMain::ThreadStitchTheFiles_Run(Thread&) {
    if (StitchCommand()) StitchCommand()(*this);
    // Runs on the stitch thread, so the thread still counts as running and OpenDocument keeps
    // queuing documents until the rounds are done.
    AddKeptDocuments();
}

void winMain::AddKeptDocuments() {
    try {
        // Documents that arrive while the refill is awaited are kept too (the stitch thread still
        // runs), so they are taken in rounds.
        while (!keptDocuments_.empty() && !Globals::m_bQuitting) {
            // Kept documents are appended in the order they arrived.
            for (std::shared_ptr<FolderItem>& item : keptDocuments_) Globals::aFolderItems.push_back(std::move(item));
            keptDocuments_.clear();
            StartRefill();
        }
    } catch (...) {
        DebugGlobals::ExceptionReport(std::current_exception(), "winMain.Methods.AddKeptDocuments");
    }
}

void winMain::Event_Open() {
    try {
        // Only the bounds the file holds are applied; any missing value keeps the designed one.
        const PrefsFile::Bounds bounds = PrefsFile::Read(PrefsFile::Location());
        if (bounds.left) SetLeft(*bounds.left);
        if (bounds.top) SetTop(*bounds.top);
        if (bounds.width) SetWidth(*bounds.width);
        if (bounds.height) SetHeight(*bounds.height);

        // The File menu stays: without an application menu it is where Quit is found.

        badImg = std::make_shared<Picture>(16, 16);
        {
            QPainter painter(&badImg->Mask().Image());
            Graphics g(painter, QRect(0, 0, 16, 16));
            if (auto mask = Globals::ResizePic(Pictures::Question_Mask(), 16, 16)) g.DrawPicture(*mask, 0, 0);
        }
        {
            QPainter painter(&badImg->Image());
            Graphics g(painter, QRect(0, 0, 16, 16));
            if (auto question = Globals::ResizePic(Pictures::Question(), 16, 16)) g.DrawPicture(*question, 0, 0);
        }

        lstMP3_->SetHeading(0, "File Name");
        lstMP3_->SetHeading(1, "Length");
        lstMP3_->SetHeading(2, "Bit Rate");
        lstMP3_->SetColumnAlignment(0, Qt::AlignLeft);
        lstMP3_->SetColumnAlignment(1, Qt::AlignHCenter);
        lstMP3_->SetColumnAlignment(2, Qt::AlignHCenter);

        // Open runs the refill before waiting, since nothing can be running yet.
        threadRefillListbox_->Run();
        while (threadRefillListbox_->IsRunning()) Application::SleepCurrentThread(500);

        // With -1 stored as the last direction, the first header press sorts ascending.
        iOrder = -1;
        Application::SetAutoQuit(true);
    } catch (...) {
        DebugGlobals::ExceptionReport(std::current_exception(), "winMain.Events.Open");
    }
}

// Returns false so the close goes ahead; the flag stops the refill at its next check.
bool winMain::Event_CancelClose(bool) {
    try {
        Globals::m_bQuitting = true;
    } catch (...) {
        DebugGlobals::ExceptionReport(std::current_exception(), "winMain.Events.CancelClose");
    }
    return false;
}

// One second by default; tests can shorten it.
double winMain::CloseDelaySeconds = 1.0;

void winMain::Event_Close() {
    const std::filesystem::path prefs = PrefsFile::Location();
    // Write deletes an existing file first; a file that cannot be created is silently not written.
    PrefsFile::Write(prefs, Left(), Top(), Width(), Height());
    PluginFunctions::Delay(CloseDelaySeconds);
}
