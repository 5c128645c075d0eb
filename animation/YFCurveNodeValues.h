// Scratch arrays of the curve-node code: room for the values of one sub-tree,
// on the stack for the usual trees and on the heap only for larger ones.
#pragma once

#include <vector>

namespace yfcurvenode {

class ValueBuffer {
public:
    explicit ValueBuffer(int count)
    {
        if (count > kInline) {
            mHeap.assign(static_cast<size_t>(count), 0.0);
            mData = mHeap.data();
        }
    }
    ValueBuffer(const ValueBuffer&) = delete;
    ValueBuffer& operator=(const ValueBuffer&) = delete;
    double* Data() { return mData; }

private:
    static constexpr int kInline = 32;
    double mInline[kInline];
    std::vector<double> mHeap;
    double* mData = mInline;
};

} // namespace yfcurvenode
