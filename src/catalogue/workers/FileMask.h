#pragma once

#include <QString>

#include <vector>

namespace vimbrel::workers {

// A file-name mask as the user types it: "*" any run of characters, "?" exactly one, "[abc]", "[a-z]" and
// "[!a-z]" a set, a range or their complement; letter case aside. A "[" without its closing "]" stands for
// itself, so every text is a valid mask. Immutable once built; safe to share between threads.
class FileMask {
public:
    explicit FileMask(const QString &mask = QStringLiteral("*"));

    bool Matches(const QString &name) const;
    // A pattern for SQL's LIKE (a backslash escapes), to be compared with the upper-case text: every text the mask
    // matches also matches the pattern, so a catalogue query can narrow the rows before Matches decides. Sets and
    // characters whose case folding is not plain ASCII become "_", "*" becomes "%", and SQL's own "%", "_" and
    // backslash stand for themselves.
    QString LikePattern() const;

private:
    struct Range {
        char32_t first;
        char32_t last;
    };
    enum class Kind { Literal, AnyOne, AnyRun, Set };
    struct Token {
        Kind kind;
        char32_t ch = 0;
        bool negated = false;
        std::vector<Range> ranges;
    };

    bool matchesOne(const Token &token, char32_t ch) const;

    std::vector<Token> m_tokens;
};

} // namespace vimbrel::workers
