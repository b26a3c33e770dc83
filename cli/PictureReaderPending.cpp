// Stands in for the picture reader until it is built in: BPX outputs fail
// with a message, and everything else of bpxconv works.
#include "PictureCodecs.h"

ToBpxResult PictureToBPX(const std::string&, TStream&, const ToBpxOptions&) {
    return {false, "reading BMP and PNG pictures is not built in yet", false};
}
