#include "platform/HttpAnswer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Any bytes as a server's answer, the first byte choosing how they arrive:
// in pieces of 1 to 128 bytes, and whether the server then closes. Read in
// pieces or whole, the answer ends the same way, and no more than the bound
// is ever held.

namespace {

struct TRead {
    bool Done;
    std::optional<std::string> Failure;
};

TRead ReadInPieces(std::string_view answer, std::size_t piece, bool closes)
{
    THttpAnswer read;
    for (; !answer.empty(); answer.remove_prefix(std::min(piece, answer.size()))) {
        read.Receive(answer.substr(0, piece));
        if (read.Buffered() > THttpAnswer::MaxHeadBytes)
            __builtin_trap();
    }
    if (closes)
        read.Closed();
    return {read.Done(), read.Failure()};
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t piece = (data[0] & 0x7f) + 1;
    const bool closes = (data[0] & 0x80) != 0;
    const std::string_view answer(reinterpret_cast<const char*>(data + 1), size - 1);
    const TRead whole = ReadInPieces(answer, answer.size() + 1, closes);
    const TRead pieces = ReadInPieces(answer, piece, closes);
    if (whole.Done != pieces.Done || whole.Failure != pieces.Failure || (closes && !whole.Done))
        __builtin_trap();
    return 0;
}
