/* The picture decoder of the image target, built from its header with the target's
   own instrumentation (its warnings are silenced: the code is not ours to mend). */
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
