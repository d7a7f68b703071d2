// Logical fonts on Qt: the face's metric twin, the pixel size for the requested cell or
// character height and the stretch that makes the average width what was asked for.
#pragma once

#include <QFont>

#include "platform/gdi.h"

namespace taskora {

QFont ResolveFont(const Font& font);
// The average character width as the program measures it: the mean advance of the 52
// Latin letters.
double AverageCharWidth(const QFont& font);
TextMetrics MetricsOf(const QFont& font, const Font& requested);

}  // namespace taskora
