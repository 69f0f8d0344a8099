#pragma once

#include "runmode.h"

#include <QMainWindow>

// The fan emulator console window.
class NVTachRA : public QMainWindow
{
    Q_OBJECT
public:
    explicit NVTachRA(QWidget *parent = nullptr);
    ~NVTachRA() override;

    // The pass that follows this window's event loop.
    RunMode nextMode = Exit;
};
