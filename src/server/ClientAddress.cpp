/*
 * Turns address text into the forms used for display and for counting uploads. AddressBytes brings
 * IPv4 and IPv6 to one sixteen-byte layout, so that different spellings of an address end as the
 * same text. ForwardedClient builds on ShownAddress, whose empty result means no address.
 */
#include "server/ClientAddress.h"

#include <arpa/inet.h>
#include <array>
#include <cstring>
#include <optional>

namespace {

using TBytes = std::array<unsigned char, 16>;

// "::ffff:a.b.c.d" and its other spellings: the IPv4 address inside.
bool IsMappedIpv4(const TBytes& bytes)
{
    static constexpr unsigned char Prefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    return std::memcmp(bytes.data(), Prefix, sizeof Prefix) == 0;
}

std::string Ipv4Text(const unsigned char* bytes)
{
    char text[INET_ADDRSTRLEN];
    return inet_ntop(AF_INET, bytes, text, sizeof text) ? text : "";
}

std::string Ipv6Text(const TBytes& bytes)
{
    char text[INET6_ADDRSTRLEN];
    return inet_ntop(AF_INET6, bytes.data(), text, sizeof text) ? text : "";
}

// The address as sixteen bytes, IPv4 as its mapped form; nothing for no address.
std::optional<TBytes> AddressBytes(std::string_view address)
{
    // inet_pton needs a terminated string, which a view does not promise.
    const std::string text(address);
    TBytes bytes{};
    if (inet_pton(AF_INET6, text.c_str(), bytes.data()) == 1)
        return bytes;
    // IPv4 goes into the last four bytes behind 0xff 0xff, the layout IsMappedIpv4 tests for.
    if (inet_pton(AF_INET, text.c_str(), bytes.data() + 12) != 1)
        return std::nullopt;
    bytes[10] = bytes[11] = 0xff;
    return bytes;
}

}

std::string ShownAddress(std::string_view address)
{
    const std::optional<TBytes> bytes = AddressBytes(address);
    if (!bytes)
        return {};
    return IsMappedIpv4(*bytes) ? Ipv4Text(bytes->data() + 12) : Ipv6Text(*bytes);
}

std::string UploadClient(std::string_view address)
{
    std::optional<TBytes> bytes = AddressBytes(address);
    if (!bytes)
        return {};
    if (IsMappedIpv4(*bytes))
        return Ipv4Text(bytes->data() + 12);
    // Eight bytes are 64 bits: clearing the rest gives the addresses of one /64 the same text.
    std::fill(bytes->begin() + 8, bytes->end(), 0);
    return Ipv6Text(*bytes) + "/64";
}

std::string ForwardedClient(std::string_view forwardedFor, std::string_view peer)
{
    // A proxy appends the address it saw, so earlier entries are whatever came with the request.
    // An empty or unreadable last entry falls back to the peer.
    const std::size_t comma = forwardedFor.rfind(',');
    std::string_view last = comma == std::string_view::npos ? forwardedFor : forwardedFor.substr(comma + 1);
    while (!last.empty() && (last.front() == ' ' || last.front() == '\t'))
        last.remove_prefix(1);
    while (!last.empty() && (last.back() == ' ' || last.back() == '\t'))
        last.remove_suffix(1);
    const std::string shown = ShownAddress(last);
    return shown.empty() ? ShownAddress(peer) : shown;
}
