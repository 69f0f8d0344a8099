#include "nvtachra.h"

NVTachRA::NVTachRA(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Tachra2"));
    resize(640, 480);
}

NVTachRA::~NVTachRA() = default;
