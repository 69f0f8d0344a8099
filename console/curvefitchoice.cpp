/*
 * Keeps the fit as one boolean setting, true for monotone, so a missing entry reads back as
 * clamped.
 */
#include "curvefitchoice.h"

#include "settingskeys.h"
#include "settingsstore.h"

#include <QSettings>

CurveFit storedCurveFit()
{
    return QSettings().value(settingskeys::MonotoneFit, false).toBool() ? CurveFit::Monotone : CurveFit::Clamped;
}

void storeCurveFit(CurveFit fit)
{
    settingsstore::store(settingskeys::MonotoneFit, fit == CurveFit::Monotone);
}
