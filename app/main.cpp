#include "runmodes.h"

int main(int argc, char *argv[])
{
    return runModeLoop([&] { return runConsoleMode(argc, argv); }, [&] { return runUpdaterMode(argc, argv); });
}
