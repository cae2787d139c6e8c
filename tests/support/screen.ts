import { readFileSync, writeFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';

export interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** A picture of the screen, as 8-bit RGB. */
export class Picture {
  constructor(
    readonly width: number,
    readonly height: number,
    private readonly rgb: Buffer,
  ) {}

  /**
   * Reads what Xvfb keeps of its screen in the file that `-fbdir` names, in the format of xwd. With a `step`, only
   * every `step`th point of every `step`th row is read, which is quick enough to catch each frame of a window's start.
   */
  static ofXvfbScreen(file: string, step = 1): Picture {
    const data = readFileSync(file);
    const field = (index: number) => data.readUInt32BE(index * 4);
    const [headerSize, width, height, byteOrder, bitsPerPixel, bytesPerLine, colours] = [
      field(0),
      field(4),
      field(5),
      field(7),
      field(11),
      field(12),
      field(19),
    ];
    if (bitsPerPixel !== 32)
      throw new Error(`The screen has ${bitsPerPixel} bits a pixel, where 32 were expected.`);
    const start = headerSize + colours * 12;
    const [columns, rows] = [Math.ceil(width / step), Math.ceil(height / step)];
    const rgb = Buffer.alloc(columns * rows * 3);
    for (let y = 0; y < rows; y++) {
      for (let x = 0; x < columns; x++) {
        const at = start + y * step * bytesPerLine + x * step * 4;
        const pixel = byteOrder === 0 ? data.readUInt32LE(at) : data.readUInt32BE(at);
        rgb.writeUIntBE(pixel & 0xffffff, (y * columns + x) * 3, 3);
      }
    }
    return new Picture(columns, rows, rgb);
  }

  /** The colour at a point, as "#rrggbb". */
  colourAt(x: number, y: number): string {
    return `#${this.rgb.toString('hex', (y * this.width + x) * 3, (y * this.width + x) * 3 + 3)}`;
  }

  /** How many of the box's points have each colour; only those that differ from the other picture, if one is given. */
  colours({ x, y, width, height }: Box, unlike?: Picture): Map<string, number> {
    const counts = new Map<string, number>();
    for (let row = y; row < y + height; row++) {
      for (let column = x; column < x + width; column++) {
        const colour = this.colourAt(column, row);
        if (colour !== unlike?.colourAt(column, row)) counts.set(colour, (counts.get(colour) ?? 0) + 1);
      }
    }
    return counts;
  }

  crop({ x, y, width, height }: Box): Picture {
    const rgb = Buffer.alloc(width * height * 3);
    for (let row = 0; row < height; row++)
      this.rgb.copy(
        rgb,
        row * width * 3,
        ((y + row) * this.width + x) * 3,
        ((y + row) * this.width + x + width) * 3,
      );
    return new Picture(width, height, rgb);
  }

  /** Writes it as a PNG file. */
  savePng(file: string): void {
    const chunk = (type: string, body: Buffer) => {
      const length = Buffer.alloc(4);
      length.writeUInt32BE(body.length);
      const typed = Buffer.concat([Buffer.from(type, 'latin1'), body]);
      const check = Buffer.alloc(4);
      check.writeUInt32BE(crc32(typed));
      return Buffer.concat([length, typed, check]);
    };
    const header = Buffer.alloc(13);
    header.writeUInt32BE(this.width, 0);
    header.writeUInt32BE(this.height, 4);
    header.set([8, 2, 0, 0, 0], 8); // 8 bits a channel, RGB
    const rows = Buffer.alloc((this.width * 3 + 1) * this.height);
    for (let row = 0; row < this.height; row++)
      this.rgb.copy(rows, row * (this.width * 3 + 1) + 1, row * this.width * 3, (row + 1) * this.width * 3);
    const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    writeFileSync(
      file,
      Buffer.concat([
        signature,
        chunk('IHDR', header),
        chunk('IDAT', deflateSync(rows, { level: 9 })),
        chunk('IEND', Buffer.alloc(0)),
      ]),
    );
  }
}

const crcTable = Array.from({ length: 256 }, (_, byte) => {
  let value = byte;
  for (let bit = 0; bit < 8; bit++) value = value & 1 ? 0xedb88320 ^ (value >>> 1) : value >>> 1;
  return value >>> 0;
});

function crc32(bytes: Buffer): number {
  let value = 0xffffffff;
  for (const byte of bytes) value = crcTable[(value ^ byte) & 0xff] ^ (value >>> 8);
  return (value ^ 0xffffffff) >>> 0;
}
