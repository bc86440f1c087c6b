#pragma once
// The two fonts every window uses: Arial 9 pt, regular and bold.
#include <QFont>

namespace plz::ui {

inline QFont PlainFont() { return QFont(QStringLiteral("Arial"), 9, QFont::Normal); }
inline QFont BoldFont() { return QFont(QStringLiteral("Arial"), 9, QFont::Bold); }

} // namespace plz::ui
