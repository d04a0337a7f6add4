#include "server/Readiness.h"

#include <systemd/sd-daemon.h>

void NotifyReady(const std::string& status)
{
    // A failed notification is the service manager's to report: it times the start out.
    sd_notify(0, ("READY=1\nSTATUS=" + status).c_str());
}

void NotifyStopping()
{
    sd_notify(0, "STOPPING=1");
}
