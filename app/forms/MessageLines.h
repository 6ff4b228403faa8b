#pragma once

#include <QString>

class QFontMetrics;

namespace MessageLines {
// A message's text broken into lines no wider than `width`, between words only: at spaces, and inside a path
// after a '/'. A label's own wrap would also break after a hyphen, splitting program names such as
// "xfce4-settings-manager". A word that is wider than a line even so is shortened in its middle, so both its
// ends are read. Line breaks of the text itself are kept.
QString Broken(const QString& text, const QFontMetrics& metrics, int width);
} // namespace MessageLines
