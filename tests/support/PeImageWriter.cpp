#include "tests/support/PeImageWriter.h"

#include <QBuffer>
#include <QDataStream>
#include <QIODevice>

namespace {

constexpr quint32 FileAlignment = 0x200;
constexpr quint32 SectionAlignment = 0x1000;
constexpr quint32 PeHeaderOffset = 0x80;

} // namespace

QByteArray minimalPeImage()
{
    QByteArray image(int(2 * FileAlignment), '\0');
    QBuffer buffer(&image);
    buffer.open(QIODevice::ReadWrite);
    QDataStream out(&buffer);
    out.setByteOrder(QDataStream::LittleEndian);

    // DOS header: the signature and, at 0x3c, where the PE headers start.
    out.writeRawData("MZ", 2);
    out.device()->seek(0x3c);
    out << PeHeaderOffset;

    // PE signature and COFF file header: i386, one section, executable 32-bit image.
    out.device()->seek(PeHeaderOffset);
    out.writeRawData("PE\0\0", 4);
    out << quint16(0x014c) << quint16(1) << quint32(0) << quint32(0) << quint32(0)
        << quint16(0xE0) << quint16(0x0102);

    // Optional header (PE32) with its sixteen data directories left empty.
    out << quint16(0x010b) << quint8(14) << quint8(0)
        << quint32(FileAlignment) << quint32(0) << quint32(0) // code, initialised, uninitialised sizes
        << quint32(SectionAlignment)                          // entry point
        << quint32(SectionAlignment)                          // base of code
        << quint32(2 * SectionAlignment)                      // base of data
        << quint32(0x400000) << quint32(SectionAlignment) << quint32(FileAlignment)
        << quint16(6) << quint16(0) << quint16(0) << quint16(0) << quint16(6) << quint16(0)
        << quint32(0)                                         // Win32 version
        << quint32(2 * SectionAlignment)                      // size of image
        << quint32(FileAlignment)                             // size of headers
        << quint32(0)                                         // checksum
        << quint16(3)                                         // console subsystem
        << quint16(0x8160)                                    // DLL characteristics
        << quint32(0x100000) << quint32(0x1000) << quint32(0x100000) << quint32(0x1000)
        << quint32(0) << quint32(16);
    buffer.seek(buffer.pos() + 16 * 8);

    // Section table: ".text", one file-aligned block of code.
    out.writeRawData(".text\0\0\0", 8);
    out << quint32(1) << quint32(SectionAlignment) << quint32(FileAlignment) << quint32(FileAlignment)
        << quint32(0) << quint32(0) << quint16(0) << quint16(0) << quint32(0x60000020);

    image[int(FileAlignment)] = char(0xC3); // ret
    return image;
}
