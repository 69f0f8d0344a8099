#include "nicestep.h"

#include <cmath>
#include <initializer_list>

double niceStep(double atLeast)
{
    if (!(atLeast > 0))
        return 1;
    atLeast = std::fmin(atLeast, 1e300);
    const double decade = std::pow(10.0, std::floor(std::log10(atLeast)));
    // log10 may land a hair off a power of ten; the tolerance keeps 1000
    // from becoming 2000.
    for (double m : {1.0, 2.0, 5.0})
        if (m * decade >= atLeast * (1 - 1e-12))
            return m * decade;
    return 10 * decade;
}
