// The camera's picture format and lens: presets, resolution modes, pixel
// ratio, clipping planes, film formats, focal length and field of view.
#include <cmath>
#include <iterator>

#include "scene/attributes/YMoxCamera.h"

namespace {

// Picture-format presets by value (width 0: no preset).
struct PictureFormat {
    uint32_t width;
    uint32_t height;
    // Width over height of the picture as shown, which can differ from width / height of the pixel
    // grid. SetFormat derives the pixel ratio from the two: 720 x 486 shown at 1.3333 gives 1.3333
    // / 1.4815 = 0.9.
    double displayAspect;
};
// The row number is the format value, since SetFormat indexes the table with it directly, so rows
// must not be moved or removed. Row 9 stays as a placeholder that keeps 10 in its place.
constexpr PictureFormat kPictureFormats[] = {
    {0, 0, 0.0},                   // 0 custom
    {720, 486, 1.3333333333},      // 1 D1 NTSC
    {640, 480, 1.3333333333},      // 2 NTSC
    {570, 486, 1.3333333333},      // 3 PAL
    {720, 576, 1.3333333333},      // 4 D1 PAL
    {1920, 1080, 1.7777777777},    // 5 HD
    {640, 480, 1.3333333333},      // 6 640x480
    {320, 200, 1.3333333333},      // 7 320x200
    {320, 240, 1.3333333333},      // 8 320x240
    {0, 0, 0.0},                   // 9 none
    {1280, 1024, 1.3333333333},    // 10 full screen
};

// Film presets by value, in inches (index 0: custom).
struct FilmFormat {
    double width;
    double height;
    // FilmSize multiplies the film width by this; the film aspect ratio does not include it.
    double squeeze;
};
// Indexed by the film format value, so the order is fixed. SetApertureFormat never reads row 0,
// because a custom film keeps the sizes already stored.
constexpr FilmFormat kFilmFormats[] = {
    {0.0, 0.0, 0.0},       // 0 custom
    {0.404, 0.295, 1.0},   // 1 16mm Theatrical
    {0.493, 0.292, 1.0},   // 2 Super 16mm
    {0.864, 0.63, 1.0},    // 3 35mm Academy
    {0.816, 0.612, 1.0},   // 4 35mm TV Projection
    {0.98, 0.735, 1.0},    // 5 35mm Full Aperture
    {0.825, 0.446, 1.0},   // 6 35mm 1.85 Projection
    {0.864, 0.732, 2.0},   // 7 35mm Anamorphic
    {2.066, 0.906, 1.0},   // 8 70mm Projection
    {1.485, 0.991, 1.0},   // 9 VistaVision
    {2.08, 1.48, 1.0},     // 10 Dynavision
    {2.772, 2.072, 1.0},   // 11 Imax
};

constexpr double kMinPixelRatio = 0.05;
constexpr double kMaxPixelRatio = 20.0;
constexpr double kMinPlane = 0.001;
constexpr double kMaxPlane = 600000.0;
// Keeps a film height set through SetApertureHeight above zero, as SetApertureFormat divides by
// it.
constexpr double kMinFilmValue = 0.0001;
constexpr double kMinFieldOfView = 1.0;
constexpr double kMaxFieldOfView = 179.0;
constexpr double kMillimetresPerInch = 25.4;
// Twice the usual 180 / pi: the arc tangent gives half the opening angle, so this factor converts
// to degrees and doubles in one step.
constexpr double kDegreesPerHalfRadian = 114.59155902616465;  // 360 / pi
constexpr double kHalfRadiansPerDegree = 0.008726646259971648; // pi / 360

// v when above c, else c (so a lower bound).
double AtLeast(double v, double c) { return v > c ? v : c; }
// A value that is not a number fails both comparisons and would come back unchanged, so callers
// test for it first.
double Clamp(double v, double low, double high) { return v < low ? low : (v > high ? high : v); }

} // namespace

// --- picture format -----------------------------------------------------------------------------

void YMoxCamera::SetFormat(int format)
{
    // Must be read before SetAspect below, which overwrites the stored mode.
    const int oldMode = Peek(&Set::mResolutionMode);
    // The range tests come first so that the table is never indexed out of bounds.
    if (format < 0 || format >= static_cast<int>(std::size(kPictureFormats)) || kPictureFormats[format].width == 0) {
        // Size, mode and pixel ratio stay as they are. SetAspect and SetPixelRatio call SetFormat
        // with the custom value and rely on this early exit, which also ends the mutual calls.
        Put(&Set::mCameraFormat, eMoxCameraFormatCustom);
        return;
    }
    const PictureFormat& preset = kPictureFormats[format];
    SetAspect(eMoxResolutionFixedResolution, preset.width, preset.height);
    SetPixelRatio(ComputePixelRatio(preset.width, preset.height, preset.displayAspect));
    // Stored only after SetAspect and SetPixelRatio, since both set the format back to custom.
    PutEnum(&Set::mCameraFormat, format);
    // Keep the old mode's kind of picture size.
    const double width = Peek(&Set::mAspectW);
    const double height = Peek(&Set::mAspectH);
    switch (oldMode) {
    case eMoxResolutionFixedRatio:
        // The pixel ratio turns the grid's ratio into the displayed one: for D1 NTSC 720 / 486 *
        // 0.9 = 1.3333, with height 1.
        Put(&Set::mAspectW, width / height * Peek(&Set::mPixelAspectRatio));
        Put(&Set::mAspectH, 1.0);
        Put(&Set::mResolutionMode, eMoxResolutionFixedRatio);
        break;
    case eMoxResolutionFixedWidth:
        // The width stays in pixels and the height becomes a fraction of it: 486 / 720 = 0.675 for
        // D1 NTSC.
        Put(&Set::mAspectH, height / width);
        Put(&Set::mResolutionMode, eMoxResolutionFixedWidth);
        break;
    case eMoxResolutionFixedHeight:
        // The mirror case: the height stays in pixels and the width becomes a multiple of it, 720
        // / 486 = 1.4815.
        Put(&Set::mAspectW, width / height);
        Put(&Set::mResolutionMode, eMoxResolutionFixedHeight);
        break;
    // Any other old mode, window size included, ends in the fixed resolution that SetAspect
    // stored.
    default:
        break;
    }
}

int YMoxCamera::GetFormat() const { return Peek(&Set::mCameraFormat); }

void YMoxCamera::SetAspect(int mode, double width, double height)
{
    // Both are tested whatever the mode, so a bad height rejects the call even for a fixed ratio,
    // which ignores the height.
    if (std::isnan(width) || std::isnan(height))
        return;
    switch (mode) {
    // The one known mode without a lower bound: zero or negative sizes are stored as given.
    case eMoxResolutionWindowSize:
        Put(&Set::mAspectW, width);
        Put(&Set::mAspectH, height);
        break;
    case eMoxResolutionFixedRatio:
        // Only the width counts here; it is the ratio itself, against a height of 1.
        Put(&Set::mAspectW, AtLeast(width, 0.001));
        Put(&Set::mAspectH, 1.0);
        break;
    case eMoxResolutionFixedResolution:
        Put(&Set::mAspectW, AtLeast(width, 1.0));
        Put(&Set::mAspectH, AtLeast(height, 1.0));
        break;
    case eMoxResolutionFixedWidth:
        // The width is in pixels, at least 1, while the height is a fraction of the width and so
        // may go down to 0.001.
        Put(&Set::mAspectW, AtLeast(width, 1.0));
        Put(&Set::mAspectH, AtLeast(height, 0.001));
        break;
    case eMoxResolutionFixedHeight:
        Put(&Set::mAspectW, AtLeast(width, 0.001));
        Put(&Set::mAspectH, AtLeast(height, 1.0));
        break;
    default:
        break;
    }
    // The size may no longer match a preset. When SetFormat itself is the caller, it writes its
    // preset number again afterwards.
    SetFormat(eMoxCameraFormatCustom);
    PutEnum(&Set::mResolutionMode, mode);
}

int YMoxCamera::GetAspectRatioMode() const { return Peek(&Set::mResolutionMode); }
double YMoxCamera::GetAspectWidth() const { return Peek(&Set::mAspectW); }
double YMoxCamera::GetAspectHeight() const { return Peek(&Set::mAspectH); }

void YMoxCamera::SetPixelRatio(double ratio)
{
    // The raw request is compared with the stored, clamped ratio: asking for 50 while 20 is stored
    // is no match, so 20 is written again and the format still becomes custom.
    if (std::isnan(ratio) || ratio == Peek(&Set::mPixelAspectRatio))
        return;
    Put(&Set::mPixelAspectRatio, Clamp(ratio, kMinPixelRatio, kMaxPixelRatio));
    SetFormat(eMoxCameraFormatCustom);
}

double YMoxCamera::GetPixelRatio() const { return Peek(&Set::mPixelAspectRatio); }

double YMoxCamera::ComputePixelRatio(uint32_t width, uint32_t height, double displayAspect)
{
    const double w = width == 0 ? 1.0 : static_cast<double>(width);
    const double h = height == 0 ? 1.0 : static_cast<double>(height);
    return displayAspect / (w / h);
}

// --- clipping planes --------------------------------------------------------------------------

void YMoxCamera::SetNearPlane(double distance)
{
    if (std::isnan(distance))
        return;
    Put(&Set::mNearPlane, Clamp(distance, kMinPlane, kMaxPlane));
    // Compares the clamped value, so the far plane stays in range too. Near 5000 with far 4000
    // moves far to 5000; equal planes are allowed.
    if (Peek(&Set::mNearPlane) > Peek(&Set::mFarPlane))
        Put(&Set::mFarPlane, Peek(&Set::mNearPlane));
}

void YMoxCamera::SetFarPlane(double distance)
{
    if (std::isnan(distance))
        return;
    Put(&Set::mFarPlane, Clamp(distance, kMinPlane, kMaxPlane));
    // Here the near plane gives way, so the plane set last wins.
    if (Peek(&Set::mNearPlane) > Peek(&Set::mFarPlane))
        Put(&Set::mNearPlane, Peek(&Set::mFarPlane));
}

double YMoxCamera::GetNearPlane() const { return Peek(&Set::mNearPlane); }
double YMoxCamera::GetFarPlane() const { return Peek(&Set::mFarPlane); }

// --- film -----------------------------------------------------------------------------------------

void YMoxCamera::SetApertureFormat(int format)
{
    if (format > 0 && format < static_cast<int>(std::size(kFilmFormats))) {
        PutEnum(&Set::mFilmFormatIndex, format);
        // Written directly, because SetApertureWidth and its siblings would set the index back to
        // custom.
        Put(&Set::mFilmWidth, kFilmFormats[format].width);
        Put(&Set::mFilmHeight, kFilmFormats[format].height);
        Put(&Set::mFilmSqueezeRatio, kFilmFormats[format].squeeze);
    } else {
        // Film sizes and squeeze stay. The aspect ratio below is still recomputed, which is how
        // the width and height setters refresh it.
        Put(&Set::mFilmFormatIndex, eMoxFilmFormatCustom);
    }
    // Through the property's value operation, as any other writer would.
    (void)mProperties->mFilmAspectRatio.SetDouble(Peek(&Set::mFilmWidth) / Peek(&Set::mFilmHeight));
}

int YMoxCamera::GetApertureFormat() const { return Peek(&Set::mFilmFormatIndex); }
void YMoxCamera::SetApertureMode(int mode) { PutEnum(&Set::mApertureMode, mode); }
int YMoxCamera::GetApertureMode() const { return Peek(&Set::mApertureMode); }

void YMoxCamera::SetApertureWidth(double width)
{
    if (std::isnan(width) || width == Peek(&Set::mFilmWidth))
        return;
    // Must be stored before SetApertureFormat, which derives the film aspect ratio from the stored
    // sizes.
    Put(&Set::mFilmWidth, AtLeast(width, kMinFilmValue));
    SetApertureFormat(eMoxFilmFormatCustom);
}

void YMoxCamera::SetApertureHeight(double height)
{
    if (std::isnan(height) || height == Peek(&Set::mFilmHeight))
        return;
    Put(&Set::mFilmHeight, AtLeast(height, kMinFilmValue));
    SetApertureFormat(eMoxFilmFormatCustom);
}

void YMoxCamera::SetSqueezeRatio(double ratio)
{
    if (std::isnan(ratio) || ratio == Peek(&Set::mFilmSqueezeRatio))
        return;
    Put(&Set::mFilmSqueezeRatio, AtLeast(ratio, kMinFilmValue));
    SetApertureFormat(eMoxFilmFormatCustom);
}

double YMoxCamera::GetApertureWidth() const { return Peek(&Set::mFilmWidth); }
double YMoxCamera::GetApertureHeight() const { return Peek(&Set::mFilmHeight); }
double YMoxCamera::GetSqueezeRatio() const { return Peek(&Set::mFilmSqueezeRatio); }

// --- lens -------------------------------------------------------------------------------------------

void YMoxCamera::SetFocalLength(double length) { Put(&Set::mFocalLength, length); }
double YMoxCamera::GetFocalLength() const { return Peek(&Set::mFocalLength); }

double YMoxCamera::FilmSize(double filmWidth, double filmHeight) const
{
    // The squeeze ratio stretches the width only.
    if (Peek(&Set::mApertureMode) == eMoxApertureVertical)
        return filmHeight * kMillimetresPerInch;
    // Every mode except vertical measures the width. 35mm Anamorphic gives 0.864 * 25.4 * 2 =
    // 43.89 mm here, against 0.732 * 25.4 = 18.59 mm when vertical.
    return filmWidth * kMillimetresPerInch * Peek(&Set::mFilmSqueezeRatio);
}

double YMoxCamera::ComputeFieldOfViewFrom(double filmWidth, double filmHeight, double focalLength) const
{
    // Half the film size over the focal length is the tangent of the half angle. Film width 0.816
    // with squeeze 1 is 20.73 mm; at focal length 35 the tangent is 0.296 and the result about 33
    // degrees.
    return std::atan2(FilmSize(filmWidth, filmHeight) / focalLength * 0.5, 1.0) * kDegreesPerHalfRadian;
}

double YMoxCamera::ComputeFieldOfView() const
{
    const double angle = ComputeFieldOfViewFrom(Peek(&Set::mFilmWidth), Peek(&Set::mFilmHeight), Peek(&Set::mFocalLength));
    // SetFocalLength stores any value, so the clamp matters: with a positive film size, a zero
    // focal length gives 180 degrees and returns 179, a negative one gives a negative angle and
    // returns 1.
    return Clamp(angle, kMinFieldOfView, kMaxFieldOfView);
}

void YMoxCamera::SetFocalLengthFromFieldOfView(double fieldOfView)
{
    if (std::isnan(fieldOfView))
        return;
    // Keeps the half angle within 0.5 to 89.5 degrees, so the tangent below is neither zero nor
    // unbounded.
    const double angle = Clamp(fieldOfView, kMinFieldOfView, kMaxFieldOfView);
    const double size = FilmSize(Peek(&Set::mFilmWidth), Peek(&Set::mFilmHeight));
    // The inverse of ComputeFieldOfViewFrom: at 90 degrees the tangent is 1, so a 20.73 mm film
    // size gives a focal length of 10.36.
    Put(&Set::mFocalLength, size / std::tan(angle * kHalfRadiansPerDegree) * 0.5);
}
