/*
 * Compiles a user's file-name mask into a token list once, then matches names against it and
 * derives an SQL LIKE prefilter from the same tokens. The constructor stores every literal and set
 * bound in case-folded form, and Matches folds each name the same way, so comparisons ignore
 * letter case without refolding the mask. Matches walks the tokens remembering only the last
 * asterisk. LikePattern turns each token into one LIKE symbol that is never stricter than the
 * token.
 */
#include "catalogue/workers/FileMask.h"

#include <QChar>
#include <QList>

#include <cstdint>

namespace vimbrel::workers {

namespace {

// Full case folding of one code point, applied to both the mask and the name so that both sides
// compare in the same form.
char32_t fold(char32_t ch)
{
    return QChar::toCaseFolded(ch);
}

} // namespace

FileMask::FileMask(const QString &mask)
{
    // The mask is read as code points, so a character outside the basic plane is one token, just
    // as Matches reads it as one character of the name.
    const std::vector<char32_t> text = [&] {
        const QList<uint> ucs4 = mask.toUcs4();
        return std::vector<char32_t>(ucs4.begin(), ucs4.end());
    }();
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t ch = text[i];
        if (ch == U'*') {
            // Runs of asterisks are one asterisk.
            if (m_tokens.empty() || m_tokens.back().kind != Kind::AnyRun) {
                m_tokens.push_back(Token { Kind::AnyRun, 0, false, {} });
            }
            continue;
        }
        if (ch == U'?') {
            m_tokens.push_back(Token { Kind::AnyOne, 0, false, {} });
            continue;
        }
        if (ch == U'[') {
            // Finds the first "]" after the "["; when there is none, close ends up equal to
            // text.size().
            size_t close = i + 1;
            while (close < text.size() && text[close] != U']') {
                ++close;
            }
            size_t first = i + 1;
            // A "!" right after "[" negates the set. For "[!a-c]", first moves onto the "a" and
            // negated is true. For "[!]", first reaches close, so the bracket falls through to a
            // literal.
            const bool negated = first < close && text[first] == U'!';
            if (negated) {
                ++first;
            }
            // Only a closed bracket with at least one member becomes a set. For "[]", i is not
            // advanced, so the "]" is read next as a literal too.
            if (close < text.size() && first < close) {
                Token set { Kind::Set, 0, negated, {} };
                for (size_t k = first; k < close; ++k) {
                    // A "-" makes a range only when a member follows it inside the brackets. In
                    // "[a-]", k+2 < close fails at the "a", so "a" and "-" become two single
                    // members.
                    if (k + 2 < close && text[k + 1] == U'-') {
                        set.ranges.push_back({ fold(text[k]), fold(text[k + 2]) });
                        k += 2;
                    } else {
                        set.ranges.push_back({ fold(text[k]), fold(text[k]) });
                    }
                }
                m_tokens.push_back(std::move(set));
                // Moves i onto the "]", and the loop's ++i steps past it.
                i = close;
                continue;
            }
            // No closing bracket, or nothing inside: the bracket is an ordinary character.
        }
        m_tokens.push_back(Token { Kind::Literal, fold(ch), false, {} });
    }
}

// Tests one token that consumes a character. AnyRun yields false here because Matches handles
// asterisks before it calls this.
bool FileMask::matchesOne(const Token &token, char32_t ch) const
{
    switch (token.kind) {
    case Kind::AnyOne:
        return true;
    case Kind::Literal:
        return token.ch == ch;
    case Kind::Set: {
        bool inside = false;
        for (const Range &range : token.ranges) {
            if (ch >= range.first && ch <= range.last) {
                inside = true;
                break;
            }
        }
        // The comparison against negated flips the result, so "[!a-c]" accepts exactly the
        // characters found in no range.
        return inside != token.negated;
    }
    case Kind::AnyRun:
        break;
    }
    return false;
}

bool FileMask::Matches(const QString &name) const
{
    std::vector<char32_t> text;
    text.reserve(name.size());
    for (const uint ch : name.toUcs4()) {
        text.push_back(fold(ch));
    }
    // Greedy matching with one back-track point: the last asterisk seen. Linear in practice, never
    // exponential, since every token but the asterisk consumes exactly one character.
    size_t t = 0;
    size_t s = 0;
    size_t starToken = SIZE_MAX;
    size_t starText = 0;
    // Trace of "*.jpg" against "a.jpg". The asterisk is recorded at text 0. The "a" fails ".", so
    // the asterisk absorbs it (s=1). Then ".jpg" matches and t reaches the end.
    while (s < text.size()) {
        if (t < m_tokens.size() && m_tokens[t].kind == Kind::AnyRun) {
            starToken = t++;
            starText = s;
        } else if (t < m_tokens.size() && matchesOne(m_tokens[t], text[s])) {
            ++t;
            ++s;
        } else if (starToken != SIZE_MAX) {
            // On a mismatch after an asterisk, the asterisk takes one more character and matching
            // resumes with the token after it.
            t = starToken + 1;
            s = ++starText;
        } else {
            return false;
        }
    }
    // Trailing asterisks match the empty rest, so "abc*" accepts "abc".
    while (t < m_tokens.size() && m_tokens[t].kind == Kind::AnyRun) {
        ++t;
    }
    return t == m_tokens.size();
}

} // namespace vimbrel::workers

namespace vimbrel::workers {

// Each token gives exactly one LIKE element. For example, "*ab?.jpg" becomes "%AB_.JPG".
QString FileMask::LikePattern() const
{
    QString out;
    for (const Token &token : m_tokens) {
        switch (token.kind) {
        case Kind::AnyRun:
            out += QLatin1Char('%');
            break;
        case Kind::AnyOne:
        case Kind::Set:
            out += QLatin1Char('_');
            break;
        case Kind::Literal: {
            const char32_t ch = token.ch;
            // "k" and "s" are also the folding of the Kelvin sign and the long s, which UPPER leaves alone.
            if (ch >= 0x80 || ch == U'k' || ch == U's') {
                out += QLatin1Char('_');
            } else if (ch == U'%' || ch == U'_' || ch == U'\\') {
                out += QLatin1Char('\\');
                out += QChar(static_cast<char16_t>(ch));
            } else {
                out += QChar(static_cast<char16_t>(ch)).toUpper();
            }
            break;
        }
        }
    }
    return out;
}

} // namespace vimbrel::workers
