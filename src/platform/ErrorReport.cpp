/*
 * Prefixes the reason and flushes the line at once through std::endl.
 */
#include "platform/ErrorReport.h"

#include <iostream>

void ReportError(const std::string& reason)
{
    std::cerr << "Blokkari: " << reason << std::endl;
}
