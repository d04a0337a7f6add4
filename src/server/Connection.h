#pragma once

#include <boost/asio/ip/tcp.hpp>

struct TServerSettings;
class TConnectionLimit;
class TRateLimit;
class TScoreStore;

// What the connections of one server share; it outlives them all.
struct TConnectionShared {
    const TServerSettings& Settings;
    TScoreStore& Store;
    TRateLimit& Uploads;
    TConnectionLimit& Places;
};

// Takes an accepted socket and serves it on its own executor, one request
// after the other, until it closes; when every place is held by a busy
// connection, answers 503 and closes it.
void StartConnection(boost::asio::ip::tcp::socket socket, TConnectionShared& shared);
