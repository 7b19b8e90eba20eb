import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { PARSE_SLICE_MS, parseSliceCap } from './vite.parseSlice';

// The back end carries the page inside the binary and serves it under a strict CSP, so the build
// must produce exactly one host document, one script and one style sheet, and never rely on eval.
export default defineConfig({
  plugins: [react(), parseSliceCap(PARSE_SLICE_MS)],
  base: '/',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    cssCodeSplit: false,
    // The preload helper would only add a second inline-looking code path; there are no chunks.
    modulePreload: false,
    // Small assets become data: URLs, which the CSP admits for images and fonts.
    assetsInlineLimit: 16384,
    sourcemap: false,
    rolldownOptions: {
      output: {
        // Adapters are imported on demand in the source; in the build they stay in the one bundle.
        codeSplitting: false,
      },
    },
  },
});
