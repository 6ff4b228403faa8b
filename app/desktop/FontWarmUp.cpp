/*
 * Initialises fontconfig on a separate thread, where built in, and joins it on destruction.
 */
#include "FontWarmUp.h"

#ifdef ORVANE_HAS_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

FontWarmUp::FontWarmUp()
{
#ifdef ORVANE_HAS_FONTCONFIG
    thread_ = std::thread([] { FcInit(); });
#endif
}

FontWarmUp::~FontWarmUp()
{
    if (thread_.joinable())
        thread_.join();
}
