#include "Beeper.h"

#include <QApplication>

Beeper::~Beeper() = default;

void Beeper::beep()
{
    QApplication::beep();
}
