#!/usr/bin/env python3
"""The sheets of the cut-line benchmark, written to OUT.svg:
  png   an A3 sheet of 48 stickers, each a transparent PNG of 700 x 700 pixels shown 40 mm wide
  vec   an A3 sheet of 2,000 small vector designs (circles, stars, rounded rectangles)
Usage: contour_sheets.py OUT.svg png|vec  (the PNG sticker is drawn by rsvg-convert)"""
import sys, base64, math, subprocess, os
out = sys.argv[1]; kind = sys.argv[2]
head = '<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="297mm" height="420mm" viewBox="0 0 297 420">\n<g inkscape:groupmode="layer" inkscape:label="Art">\n'
body = []
if kind == 'png':
    # A sticker: a rounded blob with a hole and a word, transparent around it.
    src = os.path.join(os.path.dirname(out), 'sticker-src.svg')
    open(src, 'w').write('<svg xmlns="http://www.w3.org/2000/svg" width="700" height="700"><path fill-rule="evenodd" fill="#c33" d="M350,40 C560,40 660,200 640,350 C620,520 520,660 350,660 C180,660 60,540 60,350 C60,160 160,40 350,40 Z M350,280 a70,70 0 1,0 0.1,0 Z"/><text x="350" y="520" font-size="90" text-anchor="middle" fill="#fff" font-family="DejaVu Sans">TARNIS</text></svg>')
    png = os.path.join(os.path.dirname(out), 'sticker.png')
    subprocess.run(['rsvg-convert', '-o', png, src], check=True)
    url = 'data:image/png;base64,' + base64.b64encode(open(png, 'rb').read()).decode()
    for i in range(48):
        x = 12 + (i % 6) * 46; y = 15 + (i // 6) * 49
        body.append(f'<image x="{x}" y="{y}" width="40" height="40" href="{url}"/>')
else:
    for i in range(2000):
        c, r = i % 40, i // 40
        x = 4 + c * 7.2 + 1.8; y = 6 + r * 8.2 + 1.8
        k = i % 3
        if k == 0: body.append(f'<circle cx="{x:.2f}" cy="{y:.2f}" r="1.8" fill="#36c"/>')
        elif k == 1:
            pts = ' '.join(f'{x + (1.9 if j % 2 == 0 else 0.8) * math.sin(j * math.pi / 5):.3f},{y - (1.9 if j % 2 == 0 else 0.8) * math.cos(j * math.pi / 5):.3f}' for j in range(10))
            body.append(f'<polygon points="{pts}" fill="#c63"/>')
        else: body.append(f'<rect x="{x-1.7:.2f}" y="{y-1.4:.2f}" width="3.4" height="2.8" rx="0.6" fill="#393"/>')
open(out, 'w').write(head + '\n'.join(body) + '\n</g>\n</svg>\n')
