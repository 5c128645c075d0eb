/*
 * Compiles the typed property kinds that the header declares extern, and passes a callback
 * property's calls on to its borrowed receiver.
 */
#include "object/YTypedProperty.h"

// Each extern declaration in the header needs its match here, or users may fail to link.
template class YTypedProperty<int>;
template class YTypedProperty<bool>;
template class YTypedProperty<float>;
template class YTypedProperty<double>;
template class YTypedProperty<YPropertyKind::CharPtr>;
template class YTypedProperty<YTime>;
template class YTypedProperty<YString>;
template class YTypedProperty<YPropertyKind::Object>;
template class YTypedProperty<YPropertyKind::Vector3D>;
template class YTypedProperty<YPropertyKind::ColorRGB>;
template class YTypedProperty<YPropertyKind::ColorRGBA>;
template class YTypedProperty<YPropertyKind::Reference>;

void YCallbackProperty::SetCallback(YPropertyCallback* callback, int value1, int value2)
{
    mCallback = callback;
    mValue1 = value1;
    mValue2 = value2;
}

bool YCallbackProperty::Invoke(int a, int b)
{
    if (!mCallback)
        return false;
    // After SetCallback(callback, 5, 9), Invoke(1, 2) calls OnInvoke(5, 1, 2, 9).
    mCallback->OnInvoke(mValue1, a, b, mValue2);
    return true;
}

bool YCallbackProperty::InvokeShort(int a, int b)
{
    if (!mCallback)
        return false;
    mCallback->OnInvokeShort(mValue1, a, b);
    // True tells only that a callback was set; OnInvokeShort returns nothing.
    return true;
}
