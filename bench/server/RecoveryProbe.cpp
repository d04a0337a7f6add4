// The probe of the load benchmark after a database outage: to each server on
// 127.0.0.1, one new upload at a time (a fresh connection each, at most one
// every 20 ms) until it answers 200, for at most SECONDS. Prints a line a port:
// "PORT: 200 after S s, N uploads", or "PORT: no 200 in S s, N uploads".
//
//   blokkari_recovery_probe SECONDS PORT...

#include "rules/CheckValue.h"
#include "rules/HighScoreTables.h"
#include "rules/Upload.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

constexpr auto Interval = std::chrono::milliseconds(20);
constexpr int ColourCount = 5;

// Upload n of the probe of a port: a row no other request of the benchmark sends.
std::string UploadRequest(unsigned short port, int n)
{
    THighScoreEntry row{};
    std::snprintf(row.Name, sizeof row.Name, "Probe %u", port);
    std::snprintf(row.Email, sizeof row.Email, "probe@example.org");
    row.Score = n;
    row.Level = 1;
    row.Year = 2024;
    row.Month = 6;
    row.Day = 15;
    row.Hour = 12;
    row.CheckValue = CheckValue(CheckFieldsOf(row, ColourCount));
    return "GET " + UploadCommonPart("/cgi-brenmoor/HighScore?", std::to_string(ColourCount), "Bench")
        + UploadEntryPart(row, "probe@example.org") + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

// The status of the answer to one request on a new connection; 0 for none
// within the time left.
int Status(unsigned short port, const std::string& request, std::chrono::milliseconds left)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    timeval timeout{static_cast<time_t>(left.count() / 1000), static_cast<suseconds_t>(left.count() % 1000 * 1000)};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int status = 0;
    char answer[64] = {};
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
        && ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())
        && ::recv(fd, answer, sizeof answer - 1, MSG_WAITALL) > 12)
        std::sscanf(answer, "HTTP/%*d.%*d %d", &status);
    ::close(fd);
    return status;
}

void Probe(unsigned short port, TClock::time_point start, TClock::time_point end)
{
    int uploads = 0;
    for (TClock::time_point next = start; TClock::now() < end; next += Interval) {
        std::this_thread::sleep_until(next);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - TClock::now());
        if (left.count() <= 0)
            break;
        if (Status(port, UploadRequest(port, ++uploads), left) == 200) {
            std::printf("%u: 200 after %.3f s, %d uploads\n", port,
                        std::chrono::duration<double>(TClock::now() - start).count(), uploads);
            return;
        }
    }
    std::printf("%u: no 200 in %.3f s, %d uploads\n", port, std::chrono::duration<double>(end - start).count(), uploads);
}

}

int main(int argc, char** argv)
{
    const int seconds = argc >= 3 ? std::atoi(argv[1]) : 0;
    if (seconds <= 0) {
        std::fprintf(stderr, "Usage: blokkari_recovery_probe SECONDS PORT...\n");
        return 2;
    }
    const TClock::time_point start = TClock::now();
    std::vector<std::jthread> probes;
    for (int i = 2; i < argc; ++i)
        probes.emplace_back(Probe, static_cast<unsigned short>(std::atoi(argv[i])), start,
                            start + std::chrono::seconds(seconds));
    return 0;
}
