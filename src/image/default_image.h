// The built-in image: every value of the image as delivered, with our own
// picture and banner.
#pragma once

#include "image/intro_image.h"

namespace intro {

// The image as delivered.
IntroImage makeDefaultImage();

// The constant tables and start values of an image, without picture and
// banner: what every image holds before an author's content goes in.
void writeImageTables(IntroImage& image);

// The contents of colour pattern n (0 to 8) at colour-cell row k, column x.
uint8_t colourPatternEntry(unsigned n, unsigned k, unsigned x);

}  // namespace intro
