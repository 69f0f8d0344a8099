#pragma once

#include "curvefit.h"

// The user's choice of fit, kept in the settings (off by default). The fit
// itself takes it as an argument; only the window remembers it.
CurveFit storedCurveFit();
void storeCurveFit(CurveFit fit);
