/*
 * Allocates the anchor's plug without throwing and releases it through YPlugReleaser.
 */
#include "object/YWeakAnchor.h"

#include <new>

#include "object/YPlug.h"

YWeakAnchor::YWeakAnchor() : mPlug(new (std::nothrow) YPlug) {}

YWeakAnchor::~YWeakAnchor() = default;

// unique_ptr skips this call when the plug is null.
void YWeakAnchor::Releaser::operator()(YPlug* plug) const { YPlugReleaser()(plug); }
