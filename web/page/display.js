// The screen: the card's picture on a canvas at 4:3 with crisp pixels, as large as the page
// allows (whole multiples where it can), and fullscreen on F11 or a double click.
"use strict";

const sunriseDisplay = (() => {
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d", { alpha: false });
  let image = null;
  let squarePixels = false;

  // The picture's size in CSS pixels inside a page of width x height.
  function fit(width, height) {
    const aspect = squarePixels ? canvas.width / canvas.height : 4 / 3;
    const ratio = window.devicePixelRatio || 1;
    const deviceWidth = width * ratio, deviceHeight = height * ratio;
    let w = Math.min(deviceWidth, deviceHeight * aspect);
    // Whole multiples of the picture's width keep every column the same size.
    if (w >= canvas.width) w = Math.floor(w / canvas.width) * canvas.width;
    return { w: w / ratio, h: w / aspect / ratio };
  }

  function layout() {
    const size = fit(window.innerWidth, window.innerHeight);
    canvas.style.width = `${size.w}px`;
    canvas.style.height = `${size.h}px`;
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen?.().catch(() => {});
  }

  window.addEventListener("resize", layout);
  canvas.addEventListener("dblclick", toggleFullscreen);

  return {
    // The card left or entered a graphics mode.
    mode(graphics, width, height) {
      canvas.hidden = !graphics;
      if (graphics && (canvas.width !== width || canvas.height !== height || !image)) {
        canvas.width = width;
        canvas.height = height;
        image = context.createImageData(width, height);
      }
      layout();
    },
    // Red, green, blue, alpha bytes of the whole picture.
    draw(rgba) {
      if (!image || rgba.length !== image.data.length) return;
      image.data.set(rgba);
      context.putImageData(image, 0, 0);
    },
    setSquarePixels(square) { squarePixels = square; layout(); },
    toggleFullscreen,
    canvas,
  };
})();
