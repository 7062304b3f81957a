// Colours of the table's axes in the views (X, Y, Z and any other axis).
export const axisColours = {
  x: '#ff6b6b',
  y: '#5ef0c0',
  z: '#6aa8ff',
  other: '#9aa3ad',
} as const;
