/*
 * Rethrows the stored exception to turn its what() text, or a fixed fallback, into a QString.
 */
#include "core/ExceptionText.h"

QString ExceptionText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
