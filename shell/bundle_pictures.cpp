// Bundle pictures.
#include "shell/bundle_pictures.h"

#include "framework/bundle.h"
#include "framework/picture.h"

namespace {

// Loads only while cache is empty: a missing resources folder or a null result from OpenAsPicture
// leaves it empty, so the next call tries again. Once it is set, callers share the same Picture.
std::shared_ptr<Picture> Cached(std::shared_ptr<Picture>& cache, const char* fileName) {
    if (cache == nullptr) {
        const auto resources = Bundle::ResourcesFolder();
        if (!resources.empty()) cache = Picture::OpenAsPicture(FolderItem(resources).Child(fileName));
    }
    return cache;
}

}  // namespace

// Each expansion defines one Pictures accessor with its own function-local static cache, so the
// twelve pictures are cached independently and a file is read again only while its earlier reads
// gave nothing.
#define KORVANE_BUNDLE_PICTURE(accessor, file)      \
    std::shared_ptr<Picture> Pictures::accessor() { \
        static std::shared_ptr<Picture> cache;      \
        return Cached(cache, file);                 \
    }

KORVANE_BUNDLE_PICTURE(LibrarySelection, "LibrarySelection.tif")
KORVANE_BUNDLE_PICTURE(LibrarySelectionGray, "LibrarySelectionGray.tif")
KORVANE_BUNDLE_PICTURE(Delete, "Delete.png")
KORVANE_BUNDLE_PICTURE(Up, "Up.png")
KORVANE_BUNDLE_PICTURE(Down, "Down.png")
KORVANE_BUNDLE_PICTURE(Open, "Open.png")
KORVANE_BUNDLE_PICTURE(Save, "Save.png")
KORVANE_BUNDLE_PICTURE(Question, "Question.png")
KORVANE_BUNDLE_PICTURE(Question_Mask, "Question_Mask.png")
KORVANE_BUNDLE_PICTURE(Inspect, "Inspect.png")
KORVANE_BUNDLE_PICTURE(about, "about.jpg")
KORVANE_BUNDLE_PICTURE(aboutmask, "aboutmask.jpg")
