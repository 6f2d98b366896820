/*
 * Adds and removes the "&" marks that give menu captions their keyboard letters.
 */
#include "ui/mnemonics.h"

#include <algorithm>

#include <QAction>

QString withoutMnemonic(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A lone "&" at the very end has no next character and is kept. For example, "Save &&
        // &Quit" gives "Save & Quit".
        if (text[i] == '&' && i + 1 < text.size()) ++i;  // "&&" is one "&", "&x" is "x"
        out += text[i];
    }
    return out;
}

QString withMnemonic(const QString& caption, std::vector<QChar>& taken) {
    QString escaped = caption;
    escaped.replace("&", "&&");
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const QChar c = escaped[i].toLower();
        if (!c.isLetterOrNumber() || (i > 0 && escaped[i - 1] == '&')) continue;
        // taken holds lower-case characters, so "F" and "f" count as one letter. For example,
        // "File" takes f, then "Find" gets "F&ind".
        if (std::find(taken.begin(), taken.end(), c) != taken.end()) continue;
        taken.push_back(c);
        return escaped.left(i) + "&" + escaped.mid(i);
    }
    return escaped;
}

void setMnemonics(const std::vector<QAction*>& group) {
    std::vector<QChar> taken;
    // taken is shared across the group, so earlier actions get the first pick of letters.
    for (QAction* a : group) a->setText(withMnemonic(withoutMnemonic(a->text()), taken));
}
