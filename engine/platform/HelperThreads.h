#pragma once
// SDL keeps state for every thread that calls it (its error text, set by a picture
// that fails to decode, say) and frees it by itself only on threads SDL started. The
// engine's pool helpers are not SDL's: with this, each lets go of that state as it
// stops. The engine calls it as it starts.
namespace eng {

void ReleaseSdlStateOnHelperExit();

}  // namespace eng
