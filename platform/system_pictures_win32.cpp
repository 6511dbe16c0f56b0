/*
 * Decodes a picture held in memory into 8-bit grey frames through the Windows Imaging Component.
 * DecodeSystemPictures wraps the bytes in a memory stream, lets the factory pick a decoder, and
 * hands each frame in order to DecodeFrame. DecodeFrame converts the frame to 32-bit BGRA, reads
 * its resolution and flattens it onto white as grey. The first failure stops the walk, with error
 * holding the step's name and the system's text, and frames keeps the frames decoded before it.
 */
#include "platform/system_pictures.h"

#include <windows.h>
#include <wincodec.h>

#include <cmath>
#include <cstdint>

#include "platform/com_win32.h"
#include "platform/handle_win32.h"

namespace vornel {
namespace {

// True, with error set to the step's name and the system text for the HRESULT, when result is a
// failure; on success false, with error untouched.
bool Failed(HRESULT result, const char* what, std::string& error) {
  if (SUCCEEDED(result)) return false;
  error = std::string(what) + ": " + SystemErrorText(static_cast<DWORD>(result));
  return true;
}

// The frame's resolution in dots per inch; 0 for none or nonsense.
int DotsPerInch(IWICBitmapFrameDecode* frame) {
  double x = 0;
  double y = 0;
  if (FAILED(frame->GetResolution(&x, &y))) return 0;
  // Only a horizontal resolution above 0 and below 100000 is taken, rounded to the nearest integer
  // (299.6 gives 300); the vertical one is not consulted.
  return x > 0 && x < 100000 ? static_cast<int>(std::lround(x)) : 0;
}

bool DecodeFrame(IWICBitmapFrameDecode* frame, GreyPicture& picture, std::string& error) {
  UINT width = 0;
  UINT height = 0;
  if (Failed(frame->GetSize(&width, &height), "no size", error)) return false;
  // Every pixel format the codecs give converts to 8-bit BGRA with straight
  // alpha; it is laid on white and turned grey here, as the scan's reader
  // does for every other picture.
  ComPtr<IWICBitmapSource> converted;
  if (Failed(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame, converted.out()), "no conversion to RGB",
             error)) {
    return false;
  }
  // Computed in 64 bits so that width * 4 * height cannot wrap. A buffer over 0x7fffffff bytes is
  // refused before it is allocated, which also keeps the UINT casts below exact.
  const std::uint64_t stride = std::uint64_t{width} * 4;
  if (stride * height > 0x7fffffffu) {
    error = "it is too large";
    return false;
  }
  std::vector<unsigned char> bgra(stride * height);
  // A null rectangle copies the whole frame, and the stride is exactly width * 4, so rows are
  // packed and pixel i starts at byte i * 4.
  if (Failed(converted->CopyPixels(nullptr, static_cast<UINT>(stride), static_cast<UINT>(bgra.size()), bgra.data()),
             "cannot decode the pixels", error)) {
    return false;
  }
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.dotsPerInch = DotsPerInch(frame);
  picture.pixels.resize(std::size_t{width} * height);
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    const unsigned char* pixel = &bgra[i * 4];
    const unsigned alpha = pixel[3];
    // Rounded luma with weights 0.114 blue, 0.587 green and 0.299 red: pure red (B 0, G 0, R 255)
    // gives (299 * 255 + 500) / 1000 = 76.
    const unsigned luma = (114 * pixel[0] + 587 * pixel[1] + 299 * pixel[2] + 500) / 1000;
    // Lays the pixel over white with straight alpha, rounded. Luma 76 at alpha 128 gives (76 * 128
    // + 255 * 127 + 127) / 255 = 165, and alpha 0 gives 255 whatever the colour.
    picture.pixels[i] = static_cast<unsigned char>((luma * alpha + 255 * (255 - alpha) + 127) / 255);
  }
  return true;
}

}  // namespace

bool DecodeSystemPictures(const std::string& bytes, std::vector<GreyPicture>& frames, std::string& error) {
  frames.clear();
  // Declared before every interface pointer, so it is destroyed after all of them are released.
  ComScope com(COINIT_MULTITHREADED);
  ComPtr<IWICImagingFactory> factory;
  if (Failed(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(factory.out())),
             "no Windows Imaging Component", error)) {
    return false;
  }
  ComPtr<IWICStream> stream;
  if (Failed(factory->CreateStream(stream.out()), "no stream", error)) return false;
  // The stream reads the string's bytes in place; the const is cast away only to fit the call's
  // signature, and nothing here writes through it.
  auto* data = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
  if (Failed(stream->InitializeFromMemory(data, static_cast<DWORD>(bytes.size())), "no stream", error)) return false;
  ComPtr<IWICBitmapDecoder> decoder;
  if (Failed(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.out()),
             "not a picture the system can decode", error)) {
    return false;
  }
  UINT count = 0;
  if (Failed(decoder->GetFrameCount(&count), "no frames", error)) return false;
  // A picture with zero frames is an error, so a true return always holds at least one frame.
  if (count == 0) {
    error = "no picture in it";
    return false;
  }
  for (UINT i = 0; i < count; ++i) {
    ComPtr<IWICBitmapFrameDecode> frame;
    if (Failed(decoder->GetFrame(i, frame.out()), "cannot decode a frame", error)) return false;
    GreyPicture picture;
    if (!DecodeFrame(frame.get(), picture, error)) return false;
    frames.push_back(std::move(picture));
  }
  return true;
}

}  // namespace vornel
