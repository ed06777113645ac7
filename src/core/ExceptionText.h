#pragma once

#include <QString>

#include <exception>

// What a caught exception says, for the user: its message, or "unknown error" for one that is no std::exception.
QString ExceptionText(const std::exception_ptr &error);
