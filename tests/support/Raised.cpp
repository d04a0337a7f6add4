/*
 * Turns a thrown Exception into its message; other exception types pass through.
 */
#include "support/Raised.h"

#include "rules/Exception.h"

std::string RaisedMessage(const std::function<void()>& step)
{
    try {
        step();
    } catch (const Exception& error) {
        return error.Message();
    }
    return {};
}
