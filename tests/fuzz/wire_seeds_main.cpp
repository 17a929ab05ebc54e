// Writes the wire byte tables as fuzz seeds: <root>/<decoder>/<example>, the values'
// bytes and the malformed inputs alike.

#include "wire_examples.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

bool write(const std::filesystem::path& root, const std::string& decoder, const std::string& name,
           const wire::Bytes& bytes)
{
    // One folder per decoder; create_directories accepts a folder that is already there, so each
    // call may repeat it.
    const auto folder = root / decoder;
    std::filesystem::create_directories(folder);
    // A failed open leaves the stream in its failed state, so the write below does nothing and the
    // function returns false.
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: wire_seeds <folder>\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    bool written = true;
    // The &= still calls write after a failure, so one bad file does not stop the rest. The cast
    // needs MessageKind to follow the order of the value's alternatives.
    for (const auto& example : wire::byteExamples())
        written &= write(root, wire::decoderName(static_cast<wire::MessageKind>(example.value.index())), example.name,
                         example.bytes);
    for (const auto& example : wire::failureExamples())
        written &= write(root, wire::decoderName(example.kind), example.name, example.bytes);
    return written ? 0 : 1;
}
