#pragma once

#include <string>

// What systemd's Type=notify waits for: word that the server listens with its
// database open, and that it is stopping. Nothing happens without NOTIFY_SOCKET.
void NotifyReady(const std::string& status);
void NotifyStopping();
