#include "entry/TandrelEntry.h"

// The program only starts the application library; everything else lives there.
int main(int argc, char** argv)
{
    return tandrel_main(argc, argv);
}
