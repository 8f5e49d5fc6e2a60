// stitchfiles OUT SRC...: joins the sources into OUT as the stitch engine does (no tag step) and
// prints one JSON line: the bytes written and, per source, the byte range copied from it.
// A test utility for checking joins from outside the program.
#include <iostream>
#include <nlohmann/json.hpp>

#include "runtime/runtime_exception.h"
#include "stitch/stitch_join.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: stitchfiles OUT SRC...\n";
        return 2;
    }
    std::vector<std::shared_ptr<FolderItem>> sources;
    for (int i = 2; i < argc; ++i) sources.push_back(std::make_shared<FolderItem>(argv[i]));
    try {
        StitchJoin join(argv[1], {});
        join.Run(static_cast<int>(sources.size()), [&](int index) { return sources[static_cast<std::size_t>(index - 1)]; });
        nlohmann::json result{{"bytes", join.BytesWritten()}, {"sources", nlohmann::json::array()}};
        for (std::size_t i = 0; i < join.Ranges().size(); ++i) {
            const auto& range = join.Ranges()[i];
            result["sources"].push_back({{"path", sources[i]->Path().string()}, {"start", range.start}, {"end", range.end},
                                         {"offset", range.offset}});
        }
        std::cout << result.dump() << "\n";
        return 0;
    } catch (const RuntimeException& e) {
        std::cerr << "stitchfiles: " << e.ClassName() << ": " << e.Message() << "\n";
        return 1;
    }
}
