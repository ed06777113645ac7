#pragma once

#include <QString>

#include <vector>

class QObject;
class QWidget;

// The main window's texts that belong to one named component each: a command's caption and hint, a menu's title,
// a button's or label's caption. Every text is looked up on each language change (so the English file knows them
// all) and set on the window's components of that name that exist; texts with "%s" get the product name.
// Main thread.
class TWindowTexts {
public:
    enum class Kind {
        Caption, // QAction text, QMenu title, button or label text
        Hint, // tool tip
    };
    struct Entry {
        Kind kind;
        const char *name; // the component's objectName
        int section;
        int id;
        const char *text; // the English default
    };

    // The window's table.
    static const std::vector<Entry> &Table();

    // Sets every text of the table on the components of window (itself included) that carry its name.
    static void Apply(QWidget *window);
    // Sets one text on one component by its type; false when the type takes no text.
    static bool SetText(QObject *component, Kind kind, const QString &text);
};
