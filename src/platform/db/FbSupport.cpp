/*
 * Holds the process's Firebird master interface and gives each call site its own status object,
 * which turns the engine's error state into an Error carrying the formatted message.
 */
#include "platform/db/FbSupport.h"

namespace vimbrel::db::fb {

Firebird::IMaster *master()
{
    // Fetched once on first use and reused after that.
    static Firebird::IMaster *const instance = Firebird::fb_get_master_interface();
    return instance;
}

Firebird::IUtil *util()
{
    return master()->getUtilInterface();
}

Status::Status()
    : m_status(master()->getStatus())
    , m_wrapper(m_status)
{
}

Status::~Status()
{
    // Frees the IStatus that the constructor took from master.
    m_status->dispose();
}

bool Status::failed() const
{
    return (m_status->getState() & Firebird::IStatus::STATE_ERRORS) != 0;
}

std::string Status::message() const
{
    char buffer[2048];
    const unsigned length = util()->formatStatus(buffer, sizeof buffer, m_status);
    // The copied length is capped one below the buffer size.
    std::string text(buffer, length < sizeof buffer ? length : sizeof buffer - 1);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

void Status::check(const std::string &context)
{
    if (!failed()) {
        return;
    }
    std::string text = message();
    // Cleared before the throw, so a later check on the same Status does not throw the same
    // failure again.
    clear();
    if (!context.empty()) {
        text += "\n(" + context + ")";
    }
    throw Error(text);
}

void Status::clear()
{
    m_wrapper.clearException();
}

} // namespace vimbrel::db::fb
