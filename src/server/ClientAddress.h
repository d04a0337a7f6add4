#pragma once

#include <string>
#include <string_view>

// The address a client is shown as: an IPv4-mapped IPv6 address as its IPv4
// address, any other as its canonical text. Empty for text that is no address.
std::string ShownAddress(std::string_view address);

// Whom the upload limit counts: an IPv4 client (mapped or not) by its address,
// an IPv6 client by its /64 ("2001:db8:1:2::/64"). Empty for text that is no address.
std::string UploadClient(std::string_view address);

// The client of a request behind a reverse proxy: the last address of
// X-Forwarded-For, when it is one; otherwise the peer's.
std::string ForwardedClient(std::string_view forwardedFor, std::string_view peer);
