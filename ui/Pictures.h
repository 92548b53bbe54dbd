#pragma once

#include <QIcon>
#include <QPixmap>
#include <QStringView>

class QWidget;

namespace kelbo {

// The artwork picture `name` (its file name in art/ without ".png") for a screen with `ratio`
// device pixels per logical pixel: above 1 its "@2x" drawing, where there is one, so it stays
// sharp; otherwise the picture itself. Null when there is no such picture.
QPixmap Picture(QStringView name, qreal ratio);

// The form files name each control's pictures in the dynamic properties "picture" and, for
// buttons, "disabledPicture"; this gives the controls of `form` those pictures. A form calls
// it when its pictures are first needed, so a hidden window does not pay for them at start-up.
void ShowDeclaredPictures(QWidget* form);

// The program's own icon, at 1x and 2x.
QIcon ProgramIcon();

}  // namespace kelbo
