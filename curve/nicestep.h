#pragma once

// The smallest step of the form 1, 2 or 5 x 10^n (n any whole number) that
// is at least atLeast, as axes use for their grid lines and values: a
// reader adds 2,000s or 5,000s at a glance, never 2,100s. Anything not
// above 0 (or not a number) gives 1; beyond 1e300 gives 1e300's step.
double niceStep(double atLeast);
