// Keyboard letters for menus: Alt plus a letter opens a menu, a letter then picks an item.
#pragma once

#include <vector>

#include <QString>

class QAction;

// The caption with "&" before the first letter or digit not taken by an earlier caption of the same
// group (ignoring case); without a free one, the caption as it is. A "&" the caption holds itself is
// doubled so it shows. An earlier mnemonic is removed first, so the function can run at every
// language switch.
QString withMnemonic(const QString& caption, std::vector<QChar>& taken);

// The same for the texts of a group of actions (the titles of a menu bar, the items of one menu).
void setMnemonics(const std::vector<QAction*>& group);

// The caption without its mnemonic mark.
QString withoutMnemonic(const QString& text);
