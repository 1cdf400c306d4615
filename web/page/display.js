// The screen: the card's picture on a canvas, at the largest 4:3 size the window allows, with
// crisp pixels: where the size is a whole multiple of the picture, each pixel a block of whole
// device pixels; elsewhere sharp scaling, as the native window does (the picture enlarged by the
// whole factor that reaches the size, then brought to it with a smooth scale, so that only the
// seams between pixels are blended, never a pixel smeared over its neighbours). Fullscreen on
// F11, a double click or the control.
"use strict";

const sunriseDisplay = (() => {
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d", { alpha: false });
  // The picture as the card shows it, one canvas pixel a pixel; drawn enlarged onto the screen.
  const source = document.createElement("canvas");
  const sourceContext = source.getContext("2d", { alpha: false });
  const kLargestFactor = 8;
  let image = null;
  let squarePixels = false;
  let factor = 1;  // canvas pixels a picture pixel
  let shown = { x: 0, y: 0, width: 0, height: 0 };

  // The picture's place in a window of width x height CSS pixels: its size in device pixels,
  // whole ones, at 4:3 (or the picture's own shape), as large as fits.
  function fit(width, height, pictureWidth, pictureHeight, ratio) {
    const aspect = squarePixels ? pictureWidth / pictureHeight : 4 / 3;
    const deviceWidth = Math.floor(width * ratio), deviceHeight = Math.floor(height * ratio);
    let w = Math.min(deviceWidth, Math.floor(deviceHeight * aspect));
    let h = Math.round(w / aspect);
    if (h > deviceHeight) {
      h = deviceHeight;
      w = Math.round(h * aspect);
    }
    const whole = w % pictureWidth === 0 && h % pictureHeight === 0;
    const k = whole || (w <= pictureWidth && h <= pictureHeight)
      ? 1
      : Math.min(kLargestFactor, Math.ceil(Math.max(w / pictureWidth, h / pictureHeight)));
    return { w, h, k };
  }

  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const size = fit(window.innerWidth, window.innerHeight, source.width, source.height, ratio);
    if (size.k !== factor || canvas.width !== source.width * size.k) {
      factor = size.k;
      canvas.width = source.width * factor;
      canvas.height = source.height * factor;
      canvas.classList.toggle("sharp", factor > 1);
      redraw();
    }
    const cssWidth = size.w / ratio, cssHeight = size.h / ratio;
    canvas.style.width = `${cssWidth}px`;
    canvas.style.height = `${cssHeight}px`;
    shown = {
      x: (window.innerWidth - cssWidth) / 2, y: (window.innerHeight - cssHeight) / 2,
      width: cssWidth, height: cssHeight,
    };
  }

  function redraw() {
    if (factor === 1) {
      if (image) context.putImageData(image, 0, 0);
      return;
    }
    context.imageSmoothingEnabled = false;
    context.drawImage(source, 0, 0, canvas.width, canvas.height);
  }

  function fullscreen() {
    return document.fullscreenElement ?? document.webkitFullscreenElement ?? null;
  }

  function toggleFullscreen() {
    const root = document.documentElement;
    if (fullscreen()) (document.exitFullscreen ?? document.webkitExitFullscreen)?.call(document);
    else (root.requestFullscreen ?? root.webkitRequestFullscreen)?.call(root)?.catch?.(() => {});
  }

  window.addEventListener("resize", layout);
  canvas.addEventListener("dblclick", toggleFullscreen);

  return {
    // The card left or entered a graphics mode.
    mode(graphics, width, height) {
      canvas.hidden = !graphics;
      if (graphics && (source.width !== width || source.height !== height || !image)) {
        source.width = width;
        source.height = height;
        image = sourceContext.createImageData(width, height);
        factor = 0;  // the canvas is sized anew
      }
      if (graphics) layout();
    },
    // Red, green, blue, alpha bytes of the whole picture.
    draw(rgba) {
      if (!image || rgba.length !== image.data.length) return;
      image.data.set(rgba);
      if (factor === 1) {
        context.putImageData(image, 0, 0);
        return;
      }
      sourceContext.putImageData(image, 0, 0);
      redraw();
    },
    // The picture's bytes as last drawn (red, green, blue, alpha), for the tests.
    pictureBytes: () => (image ? image.data : null),
    setSquarePixels(square) {
      squarePixels = square;
      layout();
    },
    // Where the picture is on the page, in CSS pixels.
    rect: () => ({ ...shown }),
    toggleFullscreen,
    isFullscreen: () => fullscreen() !== null,
    canvas,
    fit,
  };
})();
