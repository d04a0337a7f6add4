#pragma once

// A local date and time as a table row keeps it.
struct TLocalTime {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};

// The local time from the system clock.
TLocalTime LocalTimeNow();
