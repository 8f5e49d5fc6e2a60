// Feeds each file named on the command line to the fuzz target once, as a corpus replay does,
// prints how many entries the temporary folder then holds, and ends the process normally.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    const std::filesystem::directory_iterator folder(std::filesystem::temp_directory_path());
    std::cout << std::distance(begin(folder), end(folder)) << '\n';
    return 0;
}
