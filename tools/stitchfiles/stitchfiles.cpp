// stitchfiles OUT SRC...: joins the sources into OUT as the stitch engine does (no tag step) and
// prints one JSON line: the bytes written and, per source, the byte range copied from it.
// A test utility for checking joins from outside the program. SIGTERM, SIGINT and SIGHUP stop
// the join, which removes its temporary file, and then end the process by that signal; one
// that the process was started with ignored (nohup) is left ignored and the join goes on.
// KORVANE_STITCHFILES_HOLD=N: after N chunks written, print "holding" to stderr and wait for
// one of these signals, or for SIGUSR1, which lets the join go on (for tests that act on a
// join mid-copy).
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>

#include "runtime/runtime_exception.h"
#include "stitch/stitch_join.h"
#include "tools/stitchfiles/hold.h"
#include "tools/stitchfiles/stop_signal.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: stitchfiles OUT SRC...\n";
        return 2;
    }
    std::vector<std::shared_ptr<FolderItem>> sources;
    for (int i = 2; i < argc; ++i) sources.push_back(std::make_shared<FolderItem>(argv[i]));
    try {
        StopSignal::Install();
        StitchJoin::Hooks hooks;
        hooks.StopRequested = [] { return StopSignal::Received() != 0; };
        if (const char* hold = std::getenv("KORVANE_STITCHFILES_HOLD")) {
            Hold::Install();
            hooks.ChunkWritten = [chunks = std::atol(hold)]() mutable {
                if (--chunks != 0) return;
                std::cerr << "holding" << std::endl;
                Hold::Wait();
            };
        }
        StitchJoin join(argv[1], hooks);
        const StitchJoin::Outcome outcome =
            join.Run(static_cast<int>(sources.size()), [&](int index) { return sources[static_cast<std::size_t>(index - 1)]; });
        // Its temporary file is gone.
        if (outcome == StitchJoin::Outcome::Stopped) StopSignal::EndByReceived();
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
