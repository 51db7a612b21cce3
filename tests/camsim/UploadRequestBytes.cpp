/*
 * Builds an upload request as plain text, so that tests can damage it at a chosen byte. The full
 * request is header, image and trailer joined in that order, with the declared length worked out
 * from the image. A repeatable number sequence supplies image bytes, and a one-shot digest gives
 * the hash to expect for them.
 */
#include "UploadRequestBytes.h"

#include <openssl/evp.h>

#include <cstdio>

namespace norvane::camsim::testing {

// The boundary line follows Cache-Control without a blank line, so the one empty line comes last.
// The length is passed as text and goes in unchecked, which lets a test declare a wrong one.
std::string DesktopUploadHeader(std::string_view address, std::string_view fileName, std::string_view contentLength) {
  const std::string addr(address);
  const std::string lines[] = {
      "POST /appupdate.cgi HTTP/1.1",
      "Accept: text/html, application/xhtml+xml, */*",
      "Referer: " + addr + "/system_update.html",
      "Accept-Language: ko-KR",
      "User-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64; Trident/7.0; rv:11.0) like Gecko",
      "Content-Type: multipart/form-data; boundary=---------------------------7e02562851ee6",
      "Accept-Encoding: gzip, deflate",
      "Host: " + addr,
      "Content-Length: " + std::string(contentLength),
      "DNT: 1",
      "Connection: Keep-Alive",
      "Cache-Control: no-cache",
      "-----------------------------7e02562851ee6",
      "Content-Disposition: form-data; name=\"upfile\"; filename=\"" + std::string(fileName) + "\"",
      "Content-Type: application/octet-stream",
      "",
  };
  std::string header;
  for (const std::string& line : lines) header += line + "\r\n";
  return header;
}

std::string DesktopUploadTrailer() {
  return "\r\n-----------------------------7e02562851ee6--\r\n" + std::string(4, '\0');
}

std::string DesktopUpload(std::string_view address, std::string_view fileName, std::string_view image) {
  // The trailer takes 2 + 29 + 13 + 2 + 2 + 4 = 52 bytes, so an image of 1000 bytes declares 1052.
  return DesktopUploadHeader(address, fileName, std::to_string(image.size() + 52)) + std::string(image) +
         DesktopUploadTrailer();
}

std::string SampleImage(std::size_t length, std::uint32_t seed) {
  std::string image(length, '\0');
  std::uint32_t state = seed * 2654435761u + 1;
  for (char& c : image) {
    state = state * 1664525u + 1013904223u;
    // The top byte is used because the low bits of such a sequence repeat quickly; the lowest one
    // merely alternates.
    c = static_cast<char>(state >> 24);
  }
  return image;
}

std::string Sha256Of(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  std::string hex;
  char two[3];
  for (unsigned int i = 0; i < length; ++i) {
    // Padding to two digits keeps a leading zero: byte 10 gives 0a.
    std::snprintf(two, sizeof two, "%02x", digest[i]);
    hex += two;
  }
  return hex;
}

}  // namespace norvane::camsim::testing
